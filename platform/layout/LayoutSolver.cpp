/*
 * Turns queued linear constraints into simplex rows and pivots them until the weighted errors can
 * fall no further. Adding a constraint just stores it; solve() starts from an empty tableau, ranks
 * the optional priorities into objective levels and feeds in the required constraints before the
 * optional ones. Each is rewritten in symbols that have no row, solved for one symbol, substituted
 * into the existing rows and objective, and followed by an optimisation. A symbol without a row
 * counts as zero, so a basic symbol's value is its row's constant, which is what getValue() reads.
 */
#include "platform/layout/LayoutSolver.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace platform {

namespace {

// Absolute tolerance for coefficients and constants. Cells smaller than this are erased, so
// rounding residue is not kept as a symbol that could be pivoted on.
constexpr double kEpsilon = 1.0e-8;
// Bland's rule (first symbol by number, first row by number among equal ratios) keeps the simplex from
// cycling; the limit is a guard against rounding making it cycle anyway.
constexpr size_t kMaxPivots = 100000;

bool nearZero(double value)
{
    return std::fabs(value) < kEpsilon;
}

bool allNearZero(const std::vector<double>& values)
{
    return std::all_of(values.begin(), values.end(), nearZero);
}

// Lexicographically below zero: the first level that is not zero is negative.
bool lexicographicallyNegative(const std::vector<double>& values)
{
    // {0, -1, 5} is negative because level 1 decides, while {1, -100} is not: a gain at a weaker
    // level cannot pay for a loss at a stronger one.
    for (double value : values) {
        if (value < -kEpsilon)
            return true;
        if (value > kEpsilon)
            return false;
    }
    return false;
}

} // namespace

LayoutSolver::Expression& LayoutSolver::Expression::operator+=(const Expression& other)
{
    // Terms are appended without merging, so one variable may occur several times; Row::insert
    // adds the duplicates up when createRow builds the row.
    mTerms.insert(mTerms.end(), other.mTerms.begin(), other.mTerms.end());
    mConstant += other.mConstant;
    return *this;
}

LayoutSolver::Expression& LayoutSolver::Expression::operator*=(double factor)
{
    for (Term& term : mTerms)
        term.mCoefficient *= factor;
    mConstant *= factor;
    return *this;
}

void LayoutSolver::Row::insert(int symbol, double coefficient)
{
    // Indexing creates a missing cell at 0, so this both adds and accumulates. Erasing a sum near
    // zero means a cell left in the map has a usable, non-zero coefficient.
    const double sum = (mCells[symbol] += coefficient);
    if (nearZero(sum))
        mCells.erase(symbol);
}

void LayoutSolver::Row::insert(const Row& row, double coefficient)
{
    mConstant += row.mConstant * coefficient;
    for (const auto& [symbol, cell] : row.mCells)
        insert(symbol, cell * coefficient);
}

void LayoutSolver::Row::reverseSign()
{
    mConstant = -mConstant;
    for (auto& cell : mCells)
        cell.second = -cell.second;
}

// Reads the row as 0 = constant + cells and isolates the symbol, which must have a cell (at()
// throws otherwise). For 0 = 10 + 2s - 4t the factor is -0.5, giving s = -5 + 2t.
void LayoutSolver::Row::solveFor(int symbol)
{
    // 0 = c + a s + rest  =>  s = -c/a - rest/a
    const double factor = -1.0 / mCells.at(symbol);
    mCells.erase(symbol);
    mConstant *= factor;
    for (auto& cell : mCells)
        cell.second *= factor;
}

// Pivots a basic row: moving the old basic symbol to the right-hand side with -1 makes the row
// equal 0 again, ready to be solved for the entering one. From x = 6 - 2e comes 0 = 6 - 2e - x,
// hence e = 3 - 0.5x.
void LayoutSolver::Row::solveFor(int leaving, int entering)
{
    insert(leaving, -1.0);
    solveFor(entering);
}

double LayoutSolver::Row::coefficientFor(int symbol) const
{
    const auto found = mCells.find(symbol);
    return found == mCells.end() ? 0.0 : found->second;
}

void LayoutSolver::Row::substitute(int symbol, const Row& row)
{
    const auto found = mCells.find(symbol);
    if (found == mCells.end())
        return;
    const double coefficient = found->second;
    mCells.erase(found);
    insert(row, coefficient);
}

void LayoutSolver::Objective::insert(int symbol, size_t level, double weight)
{
    std::vector<double>& cell = mCells[symbol];
    // The level count is taken from the constant, which therefore has to be sized before the first
    // insertion; solve() does so.
    cell.resize(mConstant.size(), 0.0);
    cell[level] += weight;
    if (allNearZero(cell))
        mCells.erase(symbol);
}

void LayoutSolver::Objective::substitute(int symbol, const Row& row)
{
    const auto found = mCells.find(symbol);
    if (found == mCells.end())
        return;
    // Copied, because erasing the cell destroys the vector it refers to and the weights are still
    // needed below.
    const std::vector<double> weights = found->second;
    mCells.erase(found);
    for (size_t level = 0; level < weights.size(); ++level)
        mConstant[level] += weights[level] * row.mConstant;
    for (const auto& [other, coefficient] : row.mCells) {
        std::vector<double>& cell = mCells[other];
        cell.resize(weights.size(), 0.0);
        for (size_t level = 0; level < weights.size(); ++level)
            cell[level] += weights[level] * coefficient;
        if (allNearZero(cell))
            mCells.erase(other);
    }
}

int LayoutSolver::addVariable()
{
    // Indices run from 0 without gaps, which lets solve() reserve the first symbols of the tableau
    // for the variables, with equal numbers.
    return mVariableCount++;
}

size_t LayoutSolver::addConstraint(const Expression& expression, LayoutRelation relation, float priority)
{
    mPending.push_back({expression, relation, priority});
    return mPending.size() - 1;
}

int LayoutSolver::newSymbol(SymbolType type)
{
    mTableau.mSymbolTypes.push_back(type);
    return int(mTableau.mSymbolTypes.size()) - 1;
}

std::vector<size_t> LayoutSolver::solve()
{
    // Each optional priority is a level of the objective, the strongest first.
    std::vector<float> priorities;
    for (const Pending& constraint : mPending)
        if (constraint.mPriority < LayoutPriority::kRequired)
            priorities.push_back(constraint.mPriority);
    // Optional priorities 250, 750, 750 become {750, 250}: level 0 for 750 and level 1 for 250.
    // The exact float search in levelOf works because it looks for values copied into this list.
    std::sort(priorities.begin(), priorities.end(), std::greater<>());
    priorities.erase(std::unique(priorities.begin(), priorities.end()), priorities.end());
    mLevels = std::max<size_t>(priorities.size(), 1);
    const auto levelOf = [&priorities](float priority) {
        return size_t(std::find(priorities.begin(), priorities.end(), priority) - priorities.begin());
    };

    // The queue and the variables survive a solve, but everything derived from them is rebuilt, so
    // a second call does not build on the rows of the first.
    mTableau = Tableau{};
    mTableau.mSymbolTypes.assign(size_t(mVariableCount), SymbolType::eExternal);
    mTableau.mObjective.mConstant.assign(mLevels, 0.0);
    mArtificial.reset();
    mPivots = 0;
    mHitPivotLimit = false;

    std::vector<size_t> dropped;
    for (size_t index = 0; index < mPending.size(); ++index) {
        const Pending& constraint = mPending[index];
        if (constraint.mPriority < LayoutPriority::kRequired)
            continue;
        if (!add(constraint, 0))
            dropped.push_back(index);
    }
    for (const Pending& constraint : mPending) {
        if (constraint.mPriority >= LayoutPriority::kRequired)
            continue;
        // Error terms let an optional constraint always join a feasible tableau.
        add(constraint, levelOf(constraint.mPriority));
    }
    return dropped;
}

double LayoutSolver::getValue(int variable) const
{
    // A variable that has no row is non-basic and therefore zero.
    const auto found = mTableau.mRows.find(variable);
    return found == mTableau.mRows.end() ? 0.0 : found->second.mConstant;
}

bool LayoutSolver::add(const Pending& constraint, size_t level)
{
    Tag tag;
    Row row = createRow(constraint, level, tag);
    int subject = chooseSubject(row, tag);
    // A row of dummies alone has no freedom left: the required equalities before it already fix
    // the expression. After x = 10, x = 20 leaves a constant of 10 and is refused; a repeated x =
    // 10 leaves 0 and is kept with its own dummy as the basic symbol.
    if (subject < 0 && allDummies(row)) {
        if (!nearZero(row.mConstant))
            return false;
        subject = tag.mMarker;
    }
    if (subject < 0) {
        // Only this path can fail part way; the symbols made for the row may stay, unused.
        const Tableau before = mTableau;
        if (!addWithArtificialVariable(row)) {
            mTableau = before;
            mArtificial.reset();
            return false;
        }
    } else {
        // The row is stored last, after its subject has been replaced everywhere else, so that a
        // basic symbol appears as a key and not inside other rows.
        row.solveFor(subject);
        substitute(subject, row);
        mTableau.mRows[subject] = std::move(row);
    }
    optimize(mTableau.mObjective);
    return true;
}

LayoutSolver::Row LayoutSolver::createRow(const Pending& constraint, size_t level, Tag& tag)
{
    Row row;
    row.mConstant = constraint.mExpression.mConstant;
    for (const Expression::Term& term : constraint.mExpression.mTerms) {
        if (nearZero(term.mCoefficient))
            continue;
        // A basic variable is replaced by its row, so the new row mentions non-basic symbols
        // alone, as the later substitutions require.
        const auto basic = mTableau.mRows.find(term.mVariable);
        if (basic != mTableau.mRows.end())
            row.insert(basic->second, term.mCoefficient);
        else
            row.insert(term.mVariable, term.mCoefficient);
    }

    const bool required = constraint.mPriority >= LayoutPriority::kRequired;
    Objective& objective = mTableau.mObjective;
    switch (constraint.mRelation) {
    case LayoutRelation::eLessThanOrEqual:
    case LayoutRelation::eGreaterThanOrEqual: {
        // expression + slack = 0 for <=, expression - slack = 0 for >=.
        const double sign = constraint.mRelation == LayoutRelation::eLessThanOrEqual ? 1.0 : -1.0;
        const int slack = newSymbol(SymbolType::eSlack);
        tag.mMarker = slack;
        row.insert(slack, sign);
        // The error has the opposite sign to the slack, so it absorbs a violation: for >=,
        // expression = slack - error, and an expression of -3 costs an error of 3 at this level.
        if (!required) {
            const int error = newSymbol(SymbolType::eError);
            tag.mOther = error;
            row.insert(error, -sign);
            objective.insert(error, level, 1.0);
        }
        break;
    }
    case LayoutRelation::eEqual:
        if (required) {
            // A dummy gives the equality a marker without giving it slack, as optimize() does not
            // let dummies enter the basis.
            const int dummy = newSymbol(SymbolType::eDummy);
            tag.mMarker = dummy;
            row.insert(dummy, 1.0);
        } else {
            // Here expression = plus - minus. Both cost 1, so the optimum leaves at most one above
            // zero and their sum is the absolute deviation.
            const int plus = newSymbol(SymbolType::eError);
            const int minus = newSymbol(SymbolType::eError);
            tag.mMarker = plus;
            tag.mOther = minus;
            row.insert(plus, -1.0);
            row.insert(minus, 1.0);
            objective.insert(plus, level, 1.0);
            objective.insert(minus, level, 1.0);
        }
        break;
    }
    // A non-negative constant is what makes the sign test in chooseSubject valid, and gives an
    // artificial variable a feasible starting value.
    if (row.mConstant < 0.0)
        row.reverseSign();
    return row;
}

int LayoutSolver::chooseSubject(const Row& row, const Tag& tag) const
{
    // Variables are unrestricted, so one can be the subject whatever value results.
    for (const auto& cell : row.mCells)
        if (mTableau.mSymbolTypes[size_t(cell.first)] == SymbolType::eExternal)
            return cell.first;
    for (int marker : {tag.mMarker, tag.mOther}) {
        if (marker < 0)
            continue;
        const SymbolType type = mTableau.mSymbolTypes[size_t(marker)];
        // Slacks and errors must not be negative. With the constant at least 0, a negative
        // coefficient ensures that: 0 = 6 - 2s gives s = 3, whereas 0 = 6 + 2s would give -3.
        if ((type == SymbolType::eSlack || type == SymbolType::eError) && row.coefficientFor(marker) < 0.0)
            return marker;
    }
    return -1;
}

bool LayoutSolver::allDummies(const Row& row) const
{
    return std::all_of(row.mCells.begin(), row.mCells.end(), [this](const auto& cell) {
        return mTableau.mSymbolTypes[size_t(cell.first)] == SymbolType::eDummy;
    });
}

bool LayoutSolver::addWithArtificialVariable(const Row& row)
{
    // The row joins the tableau as the basic row of an artificial variable, which is then driven to zero; the
    // constraint can hold exactly when it gets there.
    const int artificial = newSymbol(SymbolType::eSlack);
    mTableau.mRows[artificial] = row;
    // A temporary one-level objective equal to the row itself, so minimising it minimises the
    // artificial variable. While it is set, substitute() keeps it in step with the pivots,
    // alongside the real objective.
    mArtificial = Objective{};
    mArtificial->mConstant = {row.mConstant};
    for (const auto& [symbol, coefficient] : row.mCells)
        mArtificial->mCells[symbol] = {coefficient};
    optimize(*mArtificial);
    const bool success = nearZero(mArtificial->mConstant[0]);
    mArtificial.reset();

    const auto found = mTableau.mRows.find(artificial);
    // The artificial variable can still be basic, even at zero, and has to be pivoted out before
    // it can be forgotten. A false return from here leaves the tableau altered; add() restores its
    // copy.
    if (found != mTableau.mRows.end()) {
        Row basic = std::move(found->second);
        mTableau.mRows.erase(found);
        if (basic.mCells.empty())
            return success;
        const int entering = anyPivotableSymbol(basic);
        if (entering < 0)
            return false;
        basic.solveFor(artificial, entering);
        substitute(entering, basic);
        mTableau.mRows[entering] = std::move(basic);
    }
    // Now non-basic, the artificial variable is zero; deleting its cells fixes it there, since a
    // later pivot could otherwise raise it again.
    for (auto& entry : mTableau.mRows)
        entry.second.mCells.erase(artificial);
    mTableau.mObjective.mCells.erase(artificial);
    return success;
}

void LayoutSolver::substitute(int symbol, const Row& row)
{
    // Rows and objectives must change together: a symbol that has become basic but lingered in one
    // of them would be read as zero there.
    for (auto& entry : mTableau.mRows)
        entry.second.substitute(symbol, row);
    mTableau.mObjective.substitute(symbol, row);
    if (mArtificial)
        mArtificial->substitute(symbol, row);
}

void LayoutSolver::optimize(Objective& objective)
{
    while (true) {
        int entering = -1;
        // The map iterates in symbol order, which supplies the lowest-number choice. Raising a
        // symbol with negative weight from zero lowers the strongest level at which its weight is
        // not zero.
        for (const auto& [symbol, weights] : objective.mCells) {
            if (mTableau.mSymbolTypes[size_t(symbol)] != SymbolType::eDummy &&
                lexicographicallyNegative(weights)) {
                entering = symbol;
                break;
            }
        }
        if (entering < 0)
            return;
        // The count covers the whole solve, not one call, so once the limit is reached later
        // additions still join but are not optimised further.
        if (mPivots >= kMaxPivots) {
            mHitPivotLimit = true;
            return;
        }
        ++mPivots;

        // The row that first reaches zero as the entering symbol grows.
        auto leaving = mTableau.mRows.end();
        double bestRatio = 0.0;
        for (auto it = mTableau.mRows.begin(); it != mTableau.mRows.end(); ++it) {
            // Variables may go below zero, so their rows put no bound on the entering symbol.
            if (mTableau.mSymbolTypes[size_t(it->first)] == SymbolType::eExternal)
                continue;
            const double coefficient = it->second.coefficientFor(entering);
            // Such a row does not shrink as the symbol grows. Of a = 6 - 2e and b = 4 - e, the
            // ratios are 3 and 4, so a leaves; choosing b would push a to -2.
            if (coefficient >= 0.0)
                continue;
            const double ratio = -it->second.mConstant / coefficient;
            if (leaving == mTableau.mRows.end() || ratio < bestRatio) {
                bestRatio = ratio;
                leaving = it;
            }
        }
        // Unbounded: cannot happen with an objective of non-negative errors; stop rather than loop.
        if (leaving == mTableau.mRows.end())
            return;
        const int leavingSymbol = leaving->first;
        Row row = std::move(leaving->second);
        mTableau.mRows.erase(leaving);
        row.solveFor(leavingSymbol, entering);
        substitute(entering, row);
        mTableau.mRows[entering] = std::move(row);
    }
}

int LayoutSolver::anyPivotableSymbol(const Row& row) const
{
    // Dummies are passed over because they must not become basic with freedom to move; -1 tells
    // the caller that no pivot is possible.
    for (const auto& cell : row.mCells) {
        const SymbolType type = mTableau.mSymbolTypes[size_t(cell.first)];
        if (type == SymbolType::eSlack || type == SymbolType::eError)
            return cell.first;
    }
    return -1;
}

} // namespace platform
