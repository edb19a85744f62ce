#include "support/peers/peerthread.h"

#include "support/peers/fakecontroller.h"

#include <QHostAddress>
#include <QMetaObject>

TPeerThread::TPeerThread()
{
    // Calls queued before the thread's loop runs wait for it.
    m_context = new QObject;
    m_context->moveToThread(this);
    start();
}

TPeerThread::~TPeerThread()
{
    // Sockets and timers go on the thread they belong to.
    Call([this] { m_fakes.clear(); });
    quit();
    wait();
}

void TPeerThread::run()
{
    exec();
    delete m_context;
    m_context = nullptr;
}

void TPeerThread::Call(const std::function<void()>& f)
{
    QMetaObject::invokeMethod(m_context, f, Qt::BlockingQueuedConnection);
}

TFakeController* TPeerThread::AddFake(const QHostAddress& address)
{
    TFakeController* fake = nullptr;
    Call([&] {
        m_fakes.push_back(std::make_unique<TFakeController>(*this, address));
        fake = m_fakes.back().get();
    });
    return fake;
}
