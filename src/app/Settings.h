// Loading and saving the agent's settings and saved login (conf.dat in the program directory).
#pragma once

class CAppContext;

// Reads conf.dat into the context; a missing or malformed file leaves every value as it was.
void LoadSettings(CAppContext& app);
// Rewrites conf.dat from the context. The new content goes to a temporary file that then replaces
// conf.dat, so a failed write leaves the previous file whole. Failures are silent.
void SaveSettings(const CAppContext& app);
