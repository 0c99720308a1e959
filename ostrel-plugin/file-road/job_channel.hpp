#pragma once
// How a worker hands its result to the editor: an unbounded channel with one
// sending and one receiving end. The editor polls without waiting once per
// frame; a send after the receiver is gone goes nowhere, and a receiver
// whose sender is gone without a message sees the channel closed.
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace ostrel {

template <class T>
struct ChannelShared {
    std::mutex lock;
    std::deque<T> queue;
    bool sender_open = true;
    bool receiver_open = true;
};

template <class T>
class Sender {
  public:
    explicit Sender(std::shared_ptr<ChannelShared<T>> c) : c_(std::move(c)) {}
    Sender(Sender&&) noexcept = default;
    Sender& operator=(Sender&& o) noexcept {
        close();
        c_ = std::move(o.c_);
        return *this;
    }
    ~Sender() { close(); }

    // False when the receiver is gone; the message is dropped then.
    bool send(T message) {
        std::lock_guard guard(c_->lock);
        if (!c_->receiver_open) return false;
        c_->queue.push_back(std::move(message));
        return true;
    }

  private:
    void close() {
        if (!c_) return;
        std::lock_guard guard(c_->lock);
        c_->sender_open = false;
    }
    std::shared_ptr<ChannelShared<T>> c_;
};

enum class ReceiveStatus { Empty, Closed, Received };

template <class T>
struct Received {
    ReceiveStatus status = ReceiveStatus::Empty;
    std::optional<T> message;  // set when status is Received
};

template <class T>
class Receiver {
  public:
    explicit Receiver(std::shared_ptr<ChannelShared<T>> c) : c_(std::move(c)) {}
    Receiver(Receiver&&) noexcept = default;
    Receiver& operator=(Receiver&& o) noexcept {
        close();
        c_ = std::move(o.c_);
        return *this;
    }
    ~Receiver() { close(); }

    // Never waits: a message, or Empty while the sender may still send, or
    // Closed once it is gone without one.
    Received<T> try_receive() {
        std::lock_guard guard(c_->lock);
        if (!c_->queue.empty()) {
            Received<T> r{ReceiveStatus::Received, std::move(c_->queue.front())};
            c_->queue.pop_front();
            return r;
        }
        return {c_->sender_open ? ReceiveStatus::Empty : ReceiveStatus::Closed, std::nullopt};
    }

  private:
    void close() {
        if (!c_) return;
        std::lock_guard guard(c_->lock);
        c_->receiver_open = false;
    }
    std::shared_ptr<ChannelShared<T>> c_;
};

template <class T>
std::pair<Sender<T>, Receiver<T>> channel_new() {
    auto shared = std::make_shared<ChannelShared<T>>();
    return {Sender<T>(shared), Receiver<T>(shared)};
}

}  // namespace ostrel
