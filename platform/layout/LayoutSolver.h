#pragma once

#include "platform/layout/LayoutConstraint.h"

#include <map>
#include <optional>
#include <vector>

namespace platform {

// Solves a set of linear equalities and inequalities over unrestricted real variables, the way a layout pass
// needs: required constraints (priority 1000) hold exactly; optional ones hold as far as the stronger ones
// allow, strictly by priority (no number of weaker constraints outweighs a stronger one: each priority is a
// level of a lexicographic objective), and within a level the sum of the errors is least.
//
// The method is the simplex tableau of the Cassowary algorithm, rebuilt for each pass: constraints are added
// one at a time (required ones first, in the order given) and the objective is optimised after each. A required
// constraint that cannot hold together with the required ones before it is dropped, and solve() names it.
// Not thread-safe; one pass at a time.
class LayoutSolver
{
public:
    // sum of coefficient x variable + constant.
    struct Expression
    {
        struct Term
        {
            int mVariable;
            double mCoefficient;
        };
        std::vector<Term> mTerms;
        double mConstant = 0.0;

        Expression() = default;
        explicit Expression(double constant) : mConstant(constant) {}
        static Expression variable(int variable) { return Expression{{{variable, 1.0}}, 0.0}; }
        Expression& operator+=(const Expression& other);
        Expression& operator*=(double factor);
        friend Expression operator+(Expression left, const Expression& right) { return left += right; }
        friend Expression operator-(Expression left, Expression right) { return left += (right *= -1.0); }
        friend Expression operator*(Expression expression, double factor) { return expression *= factor; }

    private:
        Expression(std::vector<Term> terms, double constant) : mTerms(std::move(terms)), mConstant(constant) {}
    };

    // A new variable, 0 until solved.
    int addVariable();
    // expression (relation) 0. `priority` above 0; 1000 and more is required. Returns the constraint's index
    // (in the order of these calls).
    size_t addConstraint(const Expression& expression, LayoutRelation relation, float priority);
    // Builds the tableau from every constraint added and optimises it. Returns the indices of the required
    // constraints dropped because they conflict with required ones added before them; empty when all hold.
    std::vector<size_t> solve();
    double getValue(int variable) const;
    // True when the last solve stopped at its pivot limit (a degenerate cycle); the values are then those of
    // the last feasible tableau, which satisfies every required constraint kept.
    bool hitPivotLimit() const { return mHitPivotLimit; }

private:
    enum class SymbolType
    {
        eExternal,
        eSlack,
        eError,
        eDummy
    };

    // basic symbol = mConstant + sum of coefficient x symbol.
    struct Row
    {
        double mConstant = 0.0;
        std::map<int, double> mCells;

        void insert(int symbol, double coefficient);
        void insert(const Row& row, double coefficient);
        void reverseSign();
        void solveFor(int symbol);
        void solveFor(int leaving, int entering);
        double coefficientFor(int symbol) const;
        void substitute(int symbol, const Row& row);
    };

    // Like a row, with a coefficient per priority level (level 0 the strongest), compared lexicographically.
    struct Objective
    {
        std::vector<double> mConstant;
        std::map<int, std::vector<double>> mCells;

        void insert(int symbol, size_t level, double weight);
        void substitute(int symbol, const Row& row);
    };

    struct Pending
    {
        Expression mExpression;
        LayoutRelation mRelation;
        float mPriority;
    };

    // The symbols that mark a constraint's row, for choosing the subject to solve it for.
    struct Tag
    {
        int mMarker = -1;
        int mOther = -1;
    };

    // The tableau; copied before a constraint joins through an artificial variable (the one way an addition
    // can fail part way), so that a failed addition can be undone whole.
    struct Tableau
    {
        std::vector<SymbolType> mSymbolTypes;
        std::map<int, Row> mRows;
        Objective mObjective;
    };

    int newSymbol(SymbolType type);
    bool add(const Pending& constraint, size_t level);
    Row createRow(const Pending& constraint, size_t level, Tag& tag);
    int chooseSubject(const Row& row, const Tag& tag) const;
    bool allDummies(const Row& row) const;
    bool addWithArtificialVariable(const Row& row);
    void substitute(int symbol, const Row& row);
    void optimize(Objective& objective);
    int anyPivotableSymbol(const Row& row) const;

    std::vector<Pending> mPending;
    int mVariableCount = 0;
    // Symbol of each variable: the variable's index.
    Tableau mTableau;
    std::optional<Objective> mArtificial;
    size_t mLevels = 0;
    size_t mPivots = 0;
    bool mHitPivotLimit = false;
};

} // namespace platform
