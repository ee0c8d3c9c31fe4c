#pragma once

#include <QString>

// The name of a project: letters A to Z in either case, digits and "_", at most 30 characters.
// Blanks that the user types become "_".

inline constexpr int maxProjectNameLength = 30;

// What the name check found. When it fails, message is the text to show ("No project name" or
// "Position " and the 1-based position of the first character not allowed) under caption.
struct ProjectNameCheck
{
    bool ok = true;
    int position = 0; // 1-based, in the typed text trimmed of blanks; 0 when not a position
    QString message;
    QString caption;
};

// Checks the name box's text: upper-cased character by character (so a letter never turns into
// two, as "ß" would under full case mapping), trimmed of leading and trailing blanks, then every
// character must be A to Z, 0 to 9 or "_"; a blank inside counts as "_".
ProjectNameCheck checkProjectName(const QString &typed);

// The project name made from the name box's text: each blank becomes "_", letter case is kept.
QString projectNameFromTyped(const QString &typed);

// True when folder lies in a project folder: its path holds ".mpf" (letter case counts).
bool isInsideProjectFolder(const QString &folder);
