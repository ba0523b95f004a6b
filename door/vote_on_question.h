// The V command: the caller votes on the questions not voted on yet, one
// after another, each vote counted in the booth file and marked in the
// caller's voter record.
#pragma once

/// Runs the command until the caller quits, no question is left, or a file
/// operation fails; then returns to the menu.
void vote_on_question();
