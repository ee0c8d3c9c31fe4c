#pragma once

#include <QString>

// The path of the catalog file of the text at textPath, in projectFolder. The file name is the
// text's path made flat: the last "." becomes "_"; then the file name comes first, followed by
// "_" and the folder with its first ":" and every separator replaced by "_", and ".cat".
// /home/ann/Texts/interview1.rtf gives interview1_rtf__home_ann_Texts.cat. Paths stored on the
// old platform use "\", which counts as a separator too, so C:\Data\Texts\interview1.rtf gives
// interview1_rtf_C__Data_Texts.cat. A path without any separator gives the flat name twice:
// notes.txt gives notes_txt_notes_txt.cat.
QString catalogFileName(const QString &projectFolder, const QString &textPath);

// The file name alone, without the folder.
QString catalogBaseName(const QString &textPath);
