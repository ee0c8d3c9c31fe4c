#pragma once

#include <string_view>
#include <unordered_map>

// The control words the Rich Text reader knows, each with what it does.
namespace rtfdetail {

enum class Kw : unsigned char {
    // header
    Rtf,
    Ansi,
    Mac,
    Pc,
    Pca,
    AnsiCpg,
    Deff,
    // destinations
    FontTbl,
    ColorTbl,
    SkipDest,
    Object,
    Result,
    // font and colour tables
    F,
    FCharset,
    Cpg,
    Red,
    Green,
    Blue,
    // character properties
    Plain,
    Fs,
    B,
    I,
    Ul,
    UlNone,
    Strike,
    Cf,
    Highlight,
    Super,
    Sub,
    NoSuperSub,
    V,
    // paragraph properties
    Pard,
    Ql,
    Qc,
    Qr,
    Qj,
    Li,
    Ri,
    Fi,
    Sb,
    Sa,
    Tx,
    Tqr,
    Tqc,
    Tqdec,
    // text
    Par,
    Line,
    TabChar,
    Cell,
    Row,
    Page,
    Sect,
    Char,
    U,
    Uc,
    Bin,
    Chftn,
    Fldrslt,
};

struct KwInfo
{
    Kw kw;
    char16_t ch = 0; // for Kw::Char
};

// Every known control word by name; a word not in it is ignored (or, after \*, skips its
// destination).
const std::unordered_map<std::string_view, KwInfo> &keywords();

} // namespace rtfdetail
