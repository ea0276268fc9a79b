#pragma once

struct QxTextLayoutState;

// A change of the text layout (colour, pen, alignment) that a text overlay entry makes before its text is
// laid out. The entry owns its command; the font applies it once and deletes it.
class QxTextCommand
{
public:
    QxTextCommand() = default;
    QxTextCommand(const QxTextCommand&) = delete;
    QxTextCommand& operator=(const QxTextCommand&) = delete;
    virtual ~QxTextCommand() = default;

    virtual void apply(QxTextLayoutState& state) = 0;
};
