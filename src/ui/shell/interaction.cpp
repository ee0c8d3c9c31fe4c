#include "ui/shell/interaction.h"

Interaction::~Interaction() = default;

void Interaction::inform(const QString &text, const QString &caption, QWidget *parent)
{
    message(text, caption, Icon::None, Ok, parent);
}

bool Interaction::askYesNo(const QString &text, const QString &caption, QWidget *parent)
{
    return message(text, caption, Icon::Question, Yes | No, parent) == Yes;
}
