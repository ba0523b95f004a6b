// The D command: the caller picks one question and, after confirming, the
// door marks it deleted. It stays at its position until the maintenance
// utility packs the file.
#pragma once

/// Runs the command and returns to the menu.
void delete_question();
