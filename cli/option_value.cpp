/*
 * Splits "--name=VALUE" at its first '=', so "--range=0100-0499" gives "--range" and "0100-0499";
 * otherwise the next argument is taken as the value, even one starting with "--".
 */
#include "cli/option_value.h"

bool TakeOptionValue(const std::vector<std::string>& arguments, std::size_t& i, std::string& option,
                     std::string& value) {
    const std::size_t equals = option.find('=');
    if (equals != std::string::npos) {
        value = option.substr(equals + 1);
        option.resize(equals);
        return true;
    }
    if (i + 1 >= arguments.size()) return false;
    value = arguments[++i];
    return true;
}
