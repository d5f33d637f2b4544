#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace demo {

// The demo's one set of workers: every route file that lists a worker takes
// it from here, so each code it sends has a profile with a name.
struct Person {
    std::string code; // MaNV
    std::string name; // Ho_ten
    bool woman = false;
    std::string project; // BoPhan
    std::string projectCode; // MaBP
    std::string position; // VT
    std::string owner; // the account whose lists hold the worker
    int months = 0; // So_thang: more than 12 earns the automatic leave
};

const std::vector<Person> &people();
// The workers an account's lists hold, in order.
std::vector<Person> peopleOf(const std::string &owner);
std::vector<Person> peopleAt(const std::string &project);
// The worker of `code`, or nullptr.
const Person *person(const std::string &code);

// One profile per worker (the rows of /staffbio), in people() order.
nlohmann::ordered_json profiles();

// "yyyy-MM-dd" of the first day of this month (`back` 0) or of a month before.
std::string monthStart(int back);
// The number of days of that month, and today's day of the month.
int daysInMonth(int back);
int dayOfMonth();

} // namespace demo
