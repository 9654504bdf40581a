// Broadcaster and receiver: a broadcaster calls its receivers in order, synchronously on the UI
// thread; a receiver leaves every broadcaster when it is destroyed.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace uikit {

template <typename Param>
class ReceiverImpl;

// Keeps an ordered list of receivers. Receivers may add or remove receivers (themselves included)
// and may be destroyed while a broadcast runs: a receiver removed during a broadcast is not called
// afterwards, and one added during a broadcast is first called by the next one.
template <typename Param>
class ObserverImpl {
public:
    ObserverImpl() = default;
    ObserverImpl(const ObserverImpl&) = delete;
    ObserverImpl& operator=(const ObserverImpl&) = delete;
    virtual ~ObserverImpl() {
        for (ReceiverImpl<Param>* receiver : m_receivers) {
            if (receiver) receiver->Forget(this);
        }
    }

    // Adding a receiver that is already registered does nothing.
    void AddReceiver(ReceiverImpl<Param>* receiver) {
        if (!receiver || Contains(receiver)) return;
        m_receivers.push_back(receiver);
        receiver->Remember(this);
    }

    void RemoveReceiver(ReceiverImpl<Param>* receiver) {
        auto it = std::find(m_receivers.begin(), m_receivers.end(), receiver);
        if (!receiver || it == m_receivers.end()) return;
        // During a broadcast the slot is only cleared, so that the running loop's positions hold.
        if (m_depth > 0) {
            *it = nullptr;
        } else {
            m_receivers.erase(it);
        }
        receiver->Forget(this);
    }

    // First registered to last.
    void Broadcast(const Param& param) {
        Run(false, [&](ReceiverImpl<Param>* receiver) { receiver->Receive(param); });
    }

    // Last registered to first.
    void BroadcastReverse(const Param& param) {
        Run(true, [&](ReceiverImpl<Param>* receiver) { receiver->Receive(param); });
    }

    // First to last, telling each receiver which broadcaster calls.
    void Notify(const Param& param) {
        Run(false, [&](ReceiverImpl<Param>* receiver) { receiver->Respond(param, *this); });
    }

    std::size_t ReceiverCount() const {
        return static_cast<std::size_t>(std::count_if(m_receivers.begin(), m_receivers.end(),
                                                      [](const ReceiverImpl<Param>* r) { return r != nullptr; }));
    }

    bool Contains(const ReceiverImpl<Param>* receiver) const {
        return receiver && std::find(m_receivers.begin(), m_receivers.end(), receiver) != m_receivers.end();
    }

private:
    friend class ReceiverImpl<Param>;

    template <typename Call>
    void Run(bool reverse, Call call) {
        // Receivers added by the calls are not part of this round.
        const std::size_t count = m_receivers.size();
        ++m_depth;
        for (std::size_t i = 0; i < count; ++i) {
            ReceiverImpl<Param>* receiver = m_receivers[reverse ? count - 1 - i : i];
            if (receiver) call(receiver);
        }
        if (--m_depth == 0) {
            m_receivers.erase(std::remove(m_receivers.begin(), m_receivers.end(), nullptr), m_receivers.end());
        }
    }

    std::vector<ReceiverImpl<Param>*> m_receivers;
    int m_depth = 0;
};

template <typename Param>
class ReceiverImpl {
public:
    ReceiverImpl() = default;
    ReceiverImpl(const ReceiverImpl&) = delete;
    ReceiverImpl& operator=(const ReceiverImpl&) = delete;
    virtual ~ReceiverImpl() {
        // A copy: each removal edits m_observers.
        auto observers = m_observers;
        for (ObserverImpl<Param>* observer : observers) observer->RemoveReceiver(this);
    }

    virtual void Receive(const Param& param) = 0;
    // Called by Notify; passes the parameter on to Receive unless overridden.
    virtual void Respond(const Param& param, ObserverImpl<Param>& from) {
        (void)from;
        Receive(param);
    }

    // The broadcasters this receiver is registered with, in the order it joined them.
    const std::vector<ObserverImpl<Param>*>& Observers() const { return m_observers; }

private:
    friend class ObserverImpl<Param>;

    void Remember(ObserverImpl<Param>* observer) { m_observers.push_back(observer); }
    void Forget(ObserverImpl<Param>* observer) {
        m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer), m_observers.end());
    }

    std::vector<ObserverImpl<Param>*> m_observers;
};

}  // namespace uikit
