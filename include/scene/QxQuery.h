#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

namespace QxEngine {

// Conditions on the attributes that nodes carry in their query context ("query" tag); the engine's query
// returns the handles of the nodes that meet them all. A query without condition matches nothing.
class QxQuery
{
public:
    enum Operator
    {
        // The attribute's value must equal the condition's, byte for byte. Any other operator only asks for
        // the attribute to be present.
        eEqual = 0
    };
    using Conditions = std::unordered_map<std::string, std::pair<Operator, std::string>>;

    QxQuery();
    QxQuery(const QxQuery& other);
    QxQuery& operator=(const QxQuery& other);
    virtual ~QxQuery();

    // Replaces an earlier condition on the same name. The condition "class" asks for an attribute whose
    // name is the value, whatever the operator.
    QxQuery& where(const std::string& name, Operator op, const std::string& value);
    QxQuery& reset();
    const Conditions& getConditions() const { return *mConditions; }

private:
    std::unique_ptr<Conditions> mConditions;
};

} // namespace QxEngine
