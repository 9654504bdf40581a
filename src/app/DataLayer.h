// The data-layer initialisation that start-up runs: identity, settings, and the knowledge-base
// database with the steps that follow its opening.
#pragma once

#include <functional>

class CAppContext;

// Steps supplied by the layers that run once the database is open and the knowledge base loaded.
struct DataLayerSteps {
    // Body of the background request worker, started on its own thread.
    std::function<void(CAppContext&)> requestWorker;
};

// Reads client.dat, the program version, the machine id and conf.dat into the context, then opens
// and migrates faq.db in the program directory, loads the knowledge base into memory and runs the
// given steps. When faq.db cannot be
// opened or brought up to date, tells the agent, leaves the context without a database and returns
// false; the steps are then not run.
bool InitializeDataLayer(CAppContext& app, const DataLayerSteps& steps = {});
