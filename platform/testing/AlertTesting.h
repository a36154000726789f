#ifndef _ALERT_TESTING_H
#define _ALERT_TESTING_H

#include <OS.h>

#include <string>
#include <vector>

class BAlert;

// Test helpers for alerts on the headless display; never used by the system
// itself.
namespace AlertTesting {

// Waits until a shown alert's title or text equals textOrTitle (NULL: any
// alert); NULL on time out.
BAlert* WaitForAlert(const char* textOrTitle, bigtime_t timeout = 5000000);

std::string AlertText(BAlert* alert);
std::vector<std::string> AlertButtonLabels(BAlert* alert);

}

#endif
