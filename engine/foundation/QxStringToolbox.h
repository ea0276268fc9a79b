#pragma once

#include "foundation/QxMatrix.h"
#include "foundation/QxVector.h"

#include <cstdint>
#include <list>
#include <string>
#include <vector>

class QxIProjectionXform;
template <int R, int C, class T> class QxMatrix;

// The engine's stateless string functions: attribute values of the engine's XML and databases are read
// through them, and a few names are built with them. The parsers report no error (bad input gives the
// value stated) except the checked form of hexToInt.
namespace QxStringToolbox {

// printf-style formatting; results longer than 16383 characters are cut. A null format gives "".
std::string format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string toString(int value);
// "%.3f %.3f" and "%.3f %.3f %.3f".
std::string toString(const QxVector<2, float>& value);
std::string toString(const QxVector<3, float>& value);
// Upper-case digits without leading zeros; 0 gives "".
std::string toHex(unsigned value);
// Letters and digits are kept; every other byte becomes "%" and two upper-case hexadecimal digits.
std::string urlEscape(const std::string& text);
// The text as valid UTF-8: each maximal part of an invalid sequence (a stray or missing continuation byte,
// an overlong form, a surrogate, a value above U+10FFFF, a byte that never starts a sequence) becomes
// U+FFFD; valid sequences, NUL bytes included, are kept. Never reads past the text.
std::string repairUtf8(const std::string& text);

// The non-empty pieces between separators, in order: "a,,b," gives ["a", "b"]. An empty separator
// splits nothing (the whole text is the one piece).
std::vector<std::string> split(const std::string& text, const std::string& separator);
// The same pieces appended to `pieces`.
void split(const std::string& text, const std::string& separator, std::list<std::string>& pieces);
std::string join(const std::vector<std::string>& pieces, const std::string& separator);
// The runs of ".0123456789" in the text, a "-" directly before a run belonging to it: "x -1.5,2" gives
// ["-1.5", "2"]. Every other character separates runs.
std::vector<std::string> splitNumbers(const std::string& text);
// Every occurrence of `from`, left to right without overlap, replaced by `to`. An empty `from` changes
// nothing.
std::string replaceAll(const std::string& subject, const std::string& from, const std::string& to);

bool startsWith(const std::string& text, const std::string& prefix);
bool endsWith(const std::string& text, const std::string& suffix);
// Index of the first of `count` names equal to the text (case-sensitive), or -1.
int indexOf(const std::string& text, const char* const names[], int count);
// The text after the last "."; the whole text when it has no ".".
std::string getExtension(const std::string& path);

// True exactly for "true", "1" and "on".
bool toBool(const std::string& text);
// atoi's rules (leading spaces, sign, digits up to the first other character, 0 when none); values out of
// range are clamped to the int range.
int toInt(const std::string& text);
// atof's rules; 0 when nothing converts.
double toFloat(const std::string& text);
// strtoul in `base` after an optional leading "0x" or "0X"; stops at the first invalid character.
unsigned long parseHex(const std::string& text, int base);
// value = value * 16 | digit for each character, an invalid character counting as the digit 255 (it
// sets the low eight bits); more than eight digits shift the first ones out; "" gives 0.
uint32_t hexToInt(const std::string& text);
// Checked form: false (and `value` untouched) for an empty text, an invalid character or more than eight
// digits.
bool hexToInt(const std::string& text, uint32_t& value);
// The text split at ","; exactly three (four) pieces give their atof values, any other count zero.
QxVector<3, float> toVec3(const std::string& text);
QxVector<4, float> toVec4(const std::string& text);

// Tile names of paged data. Base-32 digits are "abcdefghijklmnopqrstuvwxyz012345"; base-64 digits "A"-"Z",
// "a"-"z", "0"-"9", "-", "_". A digit value outside the alphabet gives the character '\0'; decoding a
// character outside it gives 0.
char base32Digit(int value);
int base32Value(char digit);
char base64Digit(int value);
int base64Value(char digit);
// Digits least significant first, at least one; a negative value gives "".
std::string encodeBase32(long value);
std::string encodeBase64(long value);
// encodeBase32 of ((((y << level) + x) << 6) + level). Valid for 0 <= level <= 28 and 0 <= x, y < 2^level;
// other input gives "".
std::string tileKey(int level, long x, long y);
// The directories holding the tile: its index among all tiles of levels 0 to maxLevel, written "%02d/" per
// base digit above the lowest, most significant first, as many digits as the tile count needs. Valid for
// 0 <= level <= maxLevel <= 30, 0 <= x, y < 2^level and base >= 2; other input gives "".
std::string tileDirectory(int level, long x, long y, int maxLevel, int base);
// tileDirectory in base 64, then tileKey, then the suffix; "" for invalid input.
std::string tilePath(int level, long x, long y, int maxLevel, const std::string& suffix);

// Transform expressions of the model configuration: terms joined by "*", the rightmost acting first on
// points. Terms: "rotateX(deg)", "rotateY(deg)", "rotateZ(deg)", "scale(x,y,z)", "translate(x,y,z)",
// "translateUTM(x,y,z)", "translateLatLongHeight(lat,long,height)" and "identity". A term is recognised only
// at the very start of its text and with its exact argument count; anything else (a leading space
// included) counts as the identity. Geographic translations go through the converter (degrees, offset
// subtracted); without one, or when it fails, the three numbers are used as they are.
QxMatrix<4, 4, float> toTransform(const std::string& text, const QxIProjectionXform* converter = nullptr);

// One term of a transform expression, evaluated: a rotation (mRotation), a scale or a translation (mVector),
// or the identity for "identity" and anything not recognised.
struct TransformTerm
{
    enum Kind
    {
        eIdentity,
        eRotation,
        eScale,
        eTranslation
    };
    Kind mKind = eIdentity;
    QxMatrix<3, 3, float> mRotation;
    QxVec3f mVector;
};
// The terms of the expression, leftmost first; none for an empty text. Both toTransform and the scene's
// part-by-part composition (QxTransform::fromExpression) are made of these.
std::vector<TransformTerm> toTransformTerms(const std::string& text,
                                            const QxIProjectionXform* converter = nullptr);

} // namespace QxStringToolbox
