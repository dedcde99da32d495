// quenlark-install-client: makes the page's install_app call once, through the bridge's
// dispatcher and worker pool, with the machine's own services (drive table, free space,
// download, extraction), and prints one JSON line: the progress events and the reply.
//
//   quenlark-install-client --drive C: --language en [--primary HOST] [--mirror HOST]
//                           [--ca PEM] [--public-key LINE]
//
// The hosts and keys are the compiled-in ones unless given.

#include <condition_variable>
#include <deque>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>

#include "app/install_command.h"
#include "install/machine_services.h"
#include "shell/bridge/bridge_message.h"
#include "shell/bridge/dispatcher.h"

using namespace quenlark;

namespace {

// The main thread's queue, as the window's event loop would run it.
class JobQueue final : public shell::MainThread {
public:
    void post(std::function<void()> job) override {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
        m_ready.notify_one();
    }
    void run_one() {
        std::unique_lock lock(m_mutex);
        m_ready.wait(lock, [this] { return !m_jobs.empty(); });
        auto job = std::move(m_jobs.front());
        m_jobs.pop_front();
        lock.unlock();
        job();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<std::function<void()>> m_jobs;
};

// Every "install-progress" event, as the page's listener would see them.
class ProgressRecord final : public shell::EventSink {
public:
    Result<void> emit(std::string_view event, const shell::Json& payload) override {
        std::lock_guard lock(m_mutex);
        if (event == "install-progress") m_percents.push_back(payload);
        return {};
    }
    shell::Json percents() {
        std::lock_guard lock(m_mutex);
        return m_percents;
    }

private:
    std::mutex m_mutex;
    shell::Json m_percents = shell::Json::array();
};

bool apply(install::DownloadRequest& settings, shell::Json& args, const std::string& name,
           const std::string& value) {
    if (name == "--drive")
        args["driveLetter"] = value;
    else if (name == "--language")
        args["language"] = value;
    else if (name == "--primary")
        settings.primary_host = value;
    else if (name == "--mirror")
        settings.mirror_host = value;
    else if (name == "--public-key")
        settings.publisher_keys = std::vector{value};
    else if (name == "--ca") {
        std::ifstream file(value);
        std::stringstream text;
        text << file.rdbuf();
        if (!file) return false;
        settings.extra_ca_pem = text.str();
    } else
        return false;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    install::DownloadRequest settings;
    shell::Json args = shell::Json::object();
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!apply(settings, args, argv[i], argv[i + 1])) {
            std::cerr << "quenlark-install-client: bad argument " << argv[i] << "\n";
            return 2;
        }
    }
    if (argc % 2 == 0) {
        std::cerr << "usage: quenlark-install-client --drive C: --language en [--primary HOST]"
                     " [--mirror HOST] [--ca PEM] [--public-key LINE]\n";
        return 2;
    }
    auto services = [settings] {
        return std::make_unique<install::MachineServices>(platform::DriveTable::current(),
                                                          settings);
    };
    JobQueue main_thread;
    shell::WorkerPool workers(1);
    ProgressRecord progress;
    shell::Dispatcher dispatcher(shell::CallKey("key"), {install_command(services)}, {}, workers,
                                 main_thread, progress);
    std::optional<std::string> reply;
    dispatcher.dispatch({"key", "install_app", args, false}, [&reply](Result<shell::Json> result) {
        reply = shell::encode_reply(result);
    });
    while (!reply) main_thread.run_one();
    shell::Json line = {{"reply", shell::Json::parse(*reply)}, {"progress", progress.percents()}};
    std::cout << line.dump() << std::endl;
    return 0;
}
