/*
 * Collects named conditions through calls that return the query itself and so can be chained; each
 * copy has its own set.
 */
#include "scene/QxQuery.h"

namespace QxEngine {

QxQuery::QxQuery() : mConditions(std::make_unique<Conditions>())
{
    mConditions->max_load_factor(1.0f);
}

QxQuery::QxQuery(const QxQuery& other) : mConditions(std::make_unique<Conditions>(*other.mConditions)) {}

QxQuery& QxQuery::operator=(const QxQuery& other)
{
    *mConditions = *other.mConditions;
    return *this;
}

QxQuery::~QxQuery() = default;

// A name holds one condition: a second call with it replaces the operator and value of the first.
QxQuery& QxQuery::where(const std::string& name, Operator op, const std::string& value)
{
    (*mConditions)[name] = std::make_pair(op, value);
    return *this;
}

QxQuery& QxQuery::reset()
{
    mConditions->clear();
    return *this;
}

} // namespace QxEngine
