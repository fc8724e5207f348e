// The whole of qorin-verify, behind the entry point of each platform.
#pragma once

// Runs the tool on its arguments (UTF-8) and returns its exit status.
int QorinVerifyMain(int argc, char** argv);
