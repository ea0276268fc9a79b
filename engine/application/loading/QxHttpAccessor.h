#pragma once

#include "application/loading/QxIResourceAccessor.h"

#include <memory>

// Reads "http://" and "https://" resources with one reusable transfer handle: a whole resource or a byte
// range with GET, existence with HEAD. Redirects are followed (a few at most) within http and https;
// https certificates are verified. A load succeeds only on a 2xx answer. On failure the buffer holds the
// reason (the transfer library's error text, or why the answer was refused; empty for an HTTP error
// status), never an error page.
//
// What a server sends is bounded by what was asked. A whole load keeps at most getMaxBodySize() bytes and
// fails past them. A ranged load keeps exactly the bytes of its range: a partial answer (206) must name
// the range asked in its Content-Range (ending earlier only where the resource ends) and carry exactly the
// bytes it names, or the load fails; a whole answer (a server that ignores the range) is cut to the range,
// and the transfer stops once the range is read. A range that starts at or beyond the end of the resource
// fails.
//
// The accessor belongs to one thread (QxResourceAccessRegistry); cancel() may come from any thread and
// stops the running transfer, or the next one when none runs.
class QxHttpAccessor : public QxIResourceAccessor
{
public:
    // Whole answers are held in memory: this is far above any file a bundle is read whole from (its
    // configuration, images, fonts and map database take megabytes), yet an endless answer stops long before
    // it endangers the process. Over the transfer time-out of 10 s it can only be reached above 200 Mbit/s.
    static constexpr unsigned mscDefaultMaxBodySize = 256u * 1024 * 1024;

    QxHttpAccessor();
    ~QxHttpAccessor() override;
    QxHttpAccessor(const QxHttpAccessor&) = delete;
    QxHttpAccessor& operator=(const QxHttpAccessor&) = delete;

    int load(const std::string& path, QxDataBuffer& buffer) override;
    // Offset -1 with a length reads from the start.
    int load(const std::string& path, int offset, int length, QxDataBuffer& buffer) override;
    bool exists(const std::string& path) override;
    void cancel() override;

    // The most bytes a whole load, or a range open to the end, keeps (at least 1). Owner thread only.
    void setMaxBodySize(unsigned bytes);
    unsigned getMaxBodySize() const;

    // The transfer library's process-wide set-up and clean-up, called once each by the engine start-up and
    // shut-down, before the first accessor exists and after the last is gone.
    static void globalInit();
    static void globalCleanup();

private:
    struct State;
    std::unique_ptr<State> mState;
};
