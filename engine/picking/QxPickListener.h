#pragma once

struct QxPickResult;

// Hears every tap that hit something (QxPickHandler::addPickListener). The handler does not own its
// listeners: a listener removes itself before it is destroyed. Main thread only.
//
// One interface under two names: the map side knows it as QxEngine::QxIPickListener, whose operation
// handlePick receives the hit as a QxEngine::QxPickHit (the same QxPickResult). The handler calls onPick,
// which by default hands the hit to handlePick: a listener overrides one of the two.
class QxPickListener
{
public:
    virtual ~QxPickListener() = default;

    virtual void onPick(QxPickResult& result) { handlePick(result); }
    // Does nothing unless overridden.
    virtual void handlePick(const QxPickResult& hit) { (void)hit; }
};

namespace QxEngine {
using QxIPickListener = ::QxPickListener;
using QxPickHit = ::QxPickResult;
} // namespace QxEngine
