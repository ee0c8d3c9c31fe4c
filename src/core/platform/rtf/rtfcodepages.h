#pragma once

// The code pages of Rich Text: font character sets, decoders, double-byte lead bytes and the
// symbol fonts' bullets.
namespace rtfdetail {

// Code pages that are not Windows numbers of their own.
constexpr int kAnsiCodepage = -1;   // the document's \ansicpg
constexpr int kSymbolCodepage = -2; // a font of \fcharset2 (Symbol, Wingdings)

// The Windows code page of a font character set (\fcharsetN).
int codepageOfCharset(int charset);

// The name QStringDecoder knows a Windows code page by; empty when there is none.
const char *decoderName(int codepage);

bool isDoubleByteCodepage(int codepage);

bool isLeadByte(int codepage, unsigned char b);

// Symbol and Wingdings bytes that Word uses for bullets; the rest are read as cp1252.
char16_t symbolChar(unsigned char b, bool wingdings);

} // namespace rtfdetail
