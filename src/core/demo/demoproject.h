#pragma once

#include "core/project/projectlifecycle.h"
#include "core/project/projectpaths.h"

#include <QString>

// The sample project a new user starts with: a folder holding five interview texts (Rich Text
// and plain text) and a project over them with a code tree of three levels, overlapping and
// nested codings, node and segment memos, and variables in the files table and in one more
// values node. It is written by the program's own writers, as if a user had made it.
//
// The demo folder is <data>/Morla/Demo project, holding "Interviews" (the texts) and
// "Community_gardens.mpf" (the project). The text files are named by full path in the
// project, so the folder is made where it stays.
struct DemoLayout
{
    QString folder;     // the demo folder
    QString textFolder; // folder + "/Interviews"
    ProjectPaths project;

    static DemoLayout in(const QString &demoFolder);
};

// The demo folder in the user's data folder (~/.local/share/Morla/Demo project).
QString defaultDemoFolder();

enum class DemoStatus {
    Missing, // nothing at the demo folder's path
    Usable,  // the project there opens (it is opened as it is, with whatever the user changed)
    Damaged, // something is there, but the project cannot be opened
};

// What is at the demo folder. For Damaged, *why (when given) says what is wrong.
DemoStatus demoProjectStatus(const QString &demoFolder, QString *why = nullptr);

// Writes the demo project into demoFolder, which must not exist yet (its parent folders are
// made). All or nothing: when a step fails, the folder is removed again and the result says
// what failed, naming the file. Rich Text is written from a QTextDocument, so a
// QGuiApplication must exist. On success *paths names the project.
ProjectResult createDemoProject(const QString &demoFolder, ProjectPaths *paths);

// Moves a damaged demo folder out of the way, so that a new one can be made without losing
// anything the old one held: it is renamed "<folder> (damaged yyyyMMdd-hhmmss)". *keptAs names
// the new path; false with *error when the rename fails.
bool setDemoFolderAside(const QString &demoFolder, QString *keptAs, QString *error);
