/*
 * Runs submit_pending on one worker thread owned by a function-local Sender, so callers return at
 * once. start stores the latest settings and history under the mutex and raises again_. A worker
 * already running picks that up after its current pass; otherwise a new thread starts. finish
 * waits up to a grace period for the worker to go idle, then raises the atomic stop_, which
 * submit_pending polls, and joins the thread.
 */
#include "app/background_submit.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "app/outbox.h"

namespace {

class Sender {
  public:
    ~Sender() { finish(std::chrono::milliseconds(0)); }

    // With no configured server it returns false before touching any state, and no thread starts.
    bool start(const std::string& history) {
        SubmitSettings settings = submit_settings({});
        if (!settings.configured()) return false;
        settings.request_timeout_ms = kBackgroundRequestMs;
        std::unique_lock<std::mutex> lock(mutex_);
        settings_ = settings;
        history_ = history;
        again_ = true;
        // The running worker sees again_ and makes another pass with these settings, so no second
        // thread is needed.
        if (running_) return true;
        if (thread_.joinable()) thread_.join();  // one that has ended
        stop_ = false;
        running_ = true;
        thread_ = std::thread([this] { run(); });
        return true;
    }

    void finish(std::chrono::milliseconds grace) {
        std::unique_lock<std::mutex> lock(mutex_);
        // Returns early once run() clears running_; with the zero grace the destructor passes, it
        // does not wait at all.
        done_.wait_for(lock, grace, [this] { return !running_; });
        stop_ = true;
        lock.unlock();
        if (thread_.joinable()) thread_.join();
    }

  private:
    void run() {
        for (;;) {
            SubmitSettings settings;
            std::string history;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                // The exit test and the clearing of running_ both happen under the mutex. A
                // start() that races this either sets again_ before the test, or sees running_
                // false and starts a fresh thread.
                if (!again_ || stop_) {
                    running_ = false;
                    done_.notify_all();
                    return;
                }
                again_ = false;
                settings = settings_;
                history = history_;
            }
            // Nobody reads what it would say: the runs left pending say it for it.
            submit_pending(settings, history, {}, &stop_);
        }
    }

    std::mutex mutex_;
    std::condition_variable done_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    bool running_ = false;
    bool again_ = false;
    SubmitSettings settings_;
    std::string history_;
};

Sender& sender() {
    static Sender s;
    return s;
}

}  // namespace

bool submit_in_background(const std::string& history) {
    return sender().start(history);
}

void finish_background_submit(std::chrono::milliseconds grace) {
    sender().finish(grace);
}
