// The entry point on POSIX: the arguments are already bytes.
#include "qorin_verify.h"

int main(int argc, char** argv) { return QorinVerifyMain(argc, argv); }
