#pragma once

struct QxPickResult;

// Hears every tap that hit something (QxPickHandler::addPickListener). The handler does not own its
// listeners: a listener removes itself before it is destroyed. Main thread only.
class QxPickListener
{
public:
    virtual ~QxPickListener() = default;

    virtual void onPick(QxPickResult& result) = 0;
};
