#pragma once
// Connects the file conversion job to the main window: its messages are posted to hwndMain, its
// spinner is timerTextSpinner, its repaints invalidate the window, and the Explorer verbs
// "latin" and "cyrillic" hand their file and direction to the home page. Called once at start-up.
void installFileJob();
