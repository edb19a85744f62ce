#pragma once

#include <QThread>

#include <functional>
#include <memory>
#include <vector>

class QHostAddress;
class TFakeController;

// The thread the fake controllers live on. The program blocks its main thread during an exchange, so its
// peers must answer from a thread of their own. One peer thread hosts any number of fakes; the fakes go
// with the thread.
class TPeerThread : public QThread
{
public:
    TPeerThread();
    ~TPeerThread() override;
    TPeerThread(const TPeerThread&) = delete;
    TPeerThread& operator=(const TPeerThread&) = delete;

    // Runs f on the peer thread and returns when it is done.
    void Call(const std::function<void()>& f);

    // A new fake that answers from address; it listens once handlers are added (TFakeController::AddHandler).
    TFakeController* AddFake(const QHostAddress& address);
    const std::vector<std::unique_ptr<TFakeController>>& Fakes() const { return m_fakes; }

protected:
    void run() override;

private:
    QObject* m_context = nullptr; // lives on the peer thread while it runs
    std::vector<std::unique_ptr<TFakeController>> m_fakes;
};
