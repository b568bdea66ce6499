/*
 * Supplies the POSIX side of the fault helpers: pages from mmap, module lookup through dladdr and
 * a last-chance handler made of signals.
 */
#include <dlfcn.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <initializer_list>

#include "support/fault_helpers.h"

namespace fault_helpers {

UnreadablePage::UnreadablePage()
    : address_(mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)) {
    // mmap reports failure as MAP_FAILED, not null; converting it lets the destructor and callers
    // test for null.
    if (address_ == MAP_FAILED) address_ = nullptr;
}

UnreadablePage::~UnreadablePage() {
    if (address_ != nullptr) munmap(address_, 4096);
}

DataPage::DataPage(unsigned char fill)
    : address_(mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)) {
    if (address_ == MAP_FAILED) {
        address_ = nullptr;
        return;
    }
    std::memset(address_, fill, 4096);
}

DataPage::~DataPage() {
    if (address_ != nullptr) munmap(address_, 4096);
}

void* ModuleOf(const void* address) {
    Dl_info info = {};
    if (dladdr(address, &info) == 0) return nullptr;
    return info.dli_fbase;
}

namespace {

int lastChanceExitCode = 0;

// _exit may be called in a signal handler and skips atexit handlers and static destructors, which
// should not run in a faulted process.
void EndProcess(int) { _exit(lastChanceExitCode); }

}  // namespace

void InstallHostLastChanceHandler(int exitCode) {
    // Stored before the handlers go in, so a fault straight afterwards already finds its exit
    // code.
    lastChanceExitCode = exitCode;
    struct sigaction action = {};
    action.sa_handler = EndProcess;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) sigaction(signal, &action, nullptr);
}

}  // namespace fault_helpers

namespace fault_helpers {

std::string PluginPath() { return WMP_PLUGIN_PATH; }

const bool kExceptionsCrossModules = true;

}  // namespace fault_helpers
