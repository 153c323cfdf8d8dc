#pragma once
#include <chrono>
#include <cstdint>
#include <string>

#include <QProcess>
#include <gtest/gtest.h>

#include "support/DesktopSupport.h"

namespace mulvo::test {

// The next line a process wrote, without its newline.
inline std::string lineOf(QProcess& process) {
    std::string line = process.readLine().toStdString();
    if (!line.empty() && line.back() == '\n') line.pop_back();
    return line;
}

inline bool endedIn(QProcess& process, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    return waitUntil([&] { return process.state() == QProcess::NotRunning; }, limit);
}

// The tests' clipboard reader (ClipLogToolReader.cpp), an X client of its own.
class ReaderProcess {
public:
    // `program`: the reader itself, or a copy of it under another name.
    explicit ReaderProcess(const QString& program = MULVO_CLIPLOG_READER) {
        process_.start(program, QStringList());
        EXPECT_EQ(answer(), "ready");
    }
    ~ReaderProcess() {
        process_.closeWriteChannel();
        if (!endedIn(process_, std::chrono::seconds(5))) process_.kill();
        process_.waitForFinished(1000);
    }
    ReaderProcess(const ReaderProcess&) = delete;
    ReaderProcess& operator=(const ReaderProcess&) = delete;

    std::string ask(const std::string& command) {
        process_.write((command + '\n').c_str());
        return answer();
    }
    std::int32_t pid() const { return static_cast<std::int32_t>(process_.processId()); }

private:
    std::string answer() {
        if (!waitUntil([&] { return process_.canReadLine(); })) return "(no answer)";
        return lineOf(process_);
    }
    QProcess process_;
};

} // namespace mulvo::test
