#include "shell/gtk/shell_window.h"

namespace quenlark::shell {

namespace {

gboolean run_job(gpointer data) {
    std::unique_ptr<std::function<void()>> job(static_cast<std::function<void()>*>(data));
    (*job)();
    return G_SOURCE_REMOVE;
}

}  // namespace

void GlibMainThread::post(std::function<void()> job) {
    // Same priority for replies and event drains keeps them in the order posted.
    g_idle_add_full(G_PRIORITY_DEFAULT, run_job, new std::function<void()>(std::move(job)),
                    nullptr);
}

}  // namespace quenlark::shell
