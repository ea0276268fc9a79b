#pragma once

#include "application/loading/QxIResourceAccessor.h"

#include <memory>

// Reads "http://" and "https://" resources with one reusable transfer handle: a whole resource or a byte
// range with GET, existence with HEAD. Redirects are followed (a few at most) within http and https;
// https certificates are verified. A load succeeds only on a 2xx answer, and a ranged load only on 206
// (Partial Content): a server that ignores the range and sends the whole body fails it, except for a range
// from the start to the end, which the whole body answers. On failure the buffer holds the transfer
// library's error text (empty for an HTTP error status), never an error page.
//
// The accessor belongs to one thread (QxResourceAccessRegistry); cancel() may come from any thread and
// stops the running transfer, or the next one when none runs.
class QxHttpAccessor : public QxIResourceAccessor
{
public:
    QxHttpAccessor();
    ~QxHttpAccessor() override;
    QxHttpAccessor(const QxHttpAccessor&) = delete;
    QxHttpAccessor& operator=(const QxHttpAccessor&) = delete;

    int load(const std::string& path, QxDataBuffer& buffer) override;
    // Offset -1 with a length reads from the start.
    int load(const std::string& path, int offset, int length, QxDataBuffer& buffer) override;
    bool exists(const std::string& path) override;
    void cancel() override;

    // The transfer library's process-wide set-up and clean-up, called once each by the engine start-up and
    // shut-down, before the first accessor exists and after the last is gone.
    static void globalInit();
    static void globalCleanup();

private:
    struct State;
    std::unique_ptr<State> mState;
};
