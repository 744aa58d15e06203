/*
 * Routes a file handed over by Explorer through the home page's usual validation.
 */
#include "text/filejob_win.h"

#include "core/wininteg.h"
#include "text/filejob.h"

void installFileJob() {
  explorerActionHooks().setHomeFile = [](const std::string& path) { validateAndSetFile(path); };
}
