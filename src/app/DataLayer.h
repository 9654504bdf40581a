// The data-layer initialisation that start-up runs: identity, settings, and the knowledge-base
// database with what follows its opening.
#pragma once

class CAppContext;

// Reads client.dat, the program version, the machine id and conf.dat into the context, then opens
// and migrates faq.db in the program directory, loads the knowledge base into memory and starts the
// request worker. When faq.db cannot be opened or brought up to date, tells the agent, leaves the
// context without a database and returns false; no worker is started then.
bool InitializeDataLayer(CAppContext& app);
