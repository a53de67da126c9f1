#pragma once

#include <boost/program_options/options_description.hpp>
#include <boost/program_options/positional_options.hpp>
#include <boost/program_options/variables_map.hpp>
#include <string>
#include <vector>

namespace GAF
{
// The options the initializer declares and the values parsed from its command
// lines. A line that does not parse is ignored whole and silently; of two lines the
// first one parsed wins for every option it holds.
class CommandLineOptions
{
public:
    CommandLineOptions();

    // Parses one command line whose first word is the program name; never throws.
    // A line that does not parse is ignored whole: false, with the reason in
    // *error when given.
    bool ParseString(const std::string& text, std::string* error = nullptr);

    boost::program_options::options_description& Description() { return description_; }
    const boost::program_options::variables_map& Variables() const { return variables_; }

    // Words of a command line by the Windows rules: blanks separate words outside
    // double quotes; backslashes before a quote are halved, and an odd run makes the
    // quote literal.
    static std::vector<std::string> SplitWords(const std::string& text);

private:
    boost::program_options::options_description description_;
    boost::program_options::positional_options_description positional_;
    boost::program_options::variables_map variables_;
};
} // namespace GAF
