#include "window/run_controller.h"

#include <sys/resource.h>
#include <unistd.h>

#include <system_error>

namespace brindle {

namespace {
// Runs ask for a little more than normal priority; the system may refuse.
void RaisePriority() { (void)setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), -1); }
}  // namespace

bool RunController::Start(std::function<void()> work) {
    if (active_.load()) return false;
    Join();
    active_.store(true);
    try {
        thread_ = startThread([this, work = std::move(work)] {
            RaisePriority();
            work();
            active_.store(false);
        });
    } catch (const std::system_error&) {
        active_.store(false);
        return false;
    }
    return true;
}

void RunController::Join() {
    if (thread_.joinable()) thread_.join();
}

}  // namespace brindle
