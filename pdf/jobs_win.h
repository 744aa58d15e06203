#pragma once
// Lets the input lists empty the images and Office tools' waiting results. Called once at
// start-up.
void installPDFJobs();
