/*
 * Ignores one signal process-wide; child processes inherit this unless reset.
 */
#include "app/ProcessSetup.h"

#include <csignal>

namespace km {

void PrepareProcess() { std::signal(SIGXFSZ, SIG_IGN); }

}  // namespace km
