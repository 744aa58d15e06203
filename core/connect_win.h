#pragma once
// Connects the portable modules' hooks to the real window, dialogs and system tools, and runs
// the start-up steps of the Windows integration.

// Once at start-up, before the window exists: Windows integration, result helpers, wording,
// the PDF input lists, the endpoint settings (endpoints.json in the configuration folder).
void connectCoreModules();
// initializePro's steps for the Explorer verbs and the Run entry (each failure in an error box).
void applyIntegrationAtStartup();
// initializePro's command-line action (after the start page is set).
void runCommandLineAction();
// initializePro's service-settings step: the default spelling token, then services.dat over it
// (any failure leaves the defaults without a message).
void loadServiceSettings();
