/*
 * Hands the arguments to main_entry and returns its exit status.
 */
#include "app/app.hpp"

int main(int argc, char** argv) { return nl::app::main_entry(argc, argv); }
