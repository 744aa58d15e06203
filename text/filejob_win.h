#pragma once
// Lets the Explorer verbs "latin" and "cyrillic" hand their file to the home page. Called once
// at start-up.
void installFileJob();
