// The A command: the caller types a new question with up to 15 answers and
// the door appends it to the booth file, refusing a 201st question.
#pragma once

/// Runs the command and returns to the menu.
void add_question();
