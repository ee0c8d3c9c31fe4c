#pragma once

#include "core/exchange/exchangemodel.h"

#include <QByteArray>

namespace exchange {

// Reads an exchange project's description (project.qde) into *project. Elements a project has
// no place for are skipped with their content, and listed in project->unsupported when they
// hold something a user could miss. False, with *error naming the line and column, for XML
// that is not well-formed, a document that is no exchange project, or codes nested more than
// maxCodeDepth levels deep.
bool readProjectXml(const QByteArray &xml, Project *project, QString *error);

// Reads an exchange codebook (.qdc) into *codebook: its codes (codes, topCodes) and sets; the
// other members stay empty. False, with *error, as for a project.
bool readCodebookXml(const QByteArray &xml, Project *codebook, QString *error);

} // namespace exchange
