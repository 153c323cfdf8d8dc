#pragma once
#include <QObject>

class QSocketNotifier;

namespace mulvo {

// SIGTERM, SIGINT and SIGHUP end the program the normal way: the handler only
// writes a byte to a pipe, and the event loop, reading it, quits the
// application, so that everything that runs at a normal quit runs.
class QuitSignals final : public QObject {
    Q_OBJECT

public:
    // Installs the handlers; a signal that comes before the event loop runs
    // waits in the pipe. One instance per process.
    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;

private:
    QSocketNotifier* notifier_ = nullptr; // a child
};

} // namespace mulvo
