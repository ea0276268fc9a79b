#pragma once
#include <memory>

class ZQRMapView;
class ZQRSignal;

// Posts signals as notifications of the platform's default centre: named after the signal's short name,
// sent by the given map view, with the signal under "ZQRSignalKey". Every way delivers on the main thread
// (platform::RunLoop::main()), so every handler of the layer runs there, whichever thread posted. Any
// thread; posting never fails, and a signal nobody subscribed to is dropped. A null signal posts nothing.
class ZQRNotificationCenter
{
public:
    ZQRNotificationCenter() = delete;

    // The way nearly every signal is posted. Asynchronous signals form one FIFO for the whole process (the
    // main loop's task queue): delivered in the order they were posted, across all posting threads and map
    // views, each with all its handlers before the next begins. One posted on the main thread is delivered
    // only after the poster's turn of the loop has returned. The caller never waits.
    static void postAsyncNotificationWithSignal(std::shared_ptr<const ZQRSignal> signal, ZQRMapView* sender);
    // On the main thread: delivered at once, nested in the poster's work; every handler has run when the call
    // returns. On another thread: the main loop delivers it ahead of the asynchronous signals still waiting,
    // and the caller blocks until it has. Do not call it from a thread the main thread is waiting for.
    static void postSyncNotificationWithSignal(std::shared_ptr<const ZQRSignal> signal, ZQRMapView* sender);
    // For frequent signals (frame drawn, gestures, compass data): handed to the main thread, then held until
    // the main loop falls idle. Of the signals with the same name and map view waiting then, only the newest
    // is delivered. The caller never waits.
    static void enqueueCoalescingNotificationWithSignal(std::shared_ptr<const ZQRSignal> signal,
                                                        ZQRMapView* sender);
};
