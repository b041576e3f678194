/*
 * Runs the bundle check on the arguments after the program name and exits with its result.
 */
#include "BundleCheck.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
	const std::vector<std::string> arguments(argv + 1, argv + argc);
	return vek::RunBundleCheck(arguments, std::cout, std::cerr);
}
