/*
 * Finds alerts among the shown windows and reads their texts and labels for tests. An alert's
 * contents are read between Lock and Unlock and copied into strings, so the results stay good
 * after the alert closes.
 */
#include <AlertTesting.h>

#include <Alert.h>
#include <Button.h>
#include <InterfaceTesting.h>
#include <WaitTesting.h>

#include <cstring>

namespace AlertTesting {


BAlert*
WaitForAlert(const char* textOrTitle, bigtime_t timeout)
{
	BAlert* found = NULL;
	WaitTesting::WaitUntil(
		[&] {
			for (BWindow* window : InterfaceTesting::ShownWindows()) {
				BAlert* alert = dynamic_cast<BAlert*>(window);
				if (alert == NULL)
					continue;
				// Any alert will do, so none needs locking.
				if (textOrTitle == NULL) {
					found = alert;
					return true;
				}
				// An alert that can't be locked is skipped and looked at again on the next try.
				if (!alert->Lock())
					continue;
				bool matches = strcmp(alert->Text(), textOrTitle) == 0
					|| (alert->Title() != NULL
						&& strcmp(alert->Title(), textOrTitle) == 0);
				alert->Unlock();
				if (matches) {
					found = alert;
					return true;
				}
			}
			return false;
		},
		timeout);
	return found;
}


std::string
AlertText(BAlert* alert)
{
	if (alert == NULL || !alert->Lock())
		return std::string();
	std::string text = alert->Text();
	alert->Unlock();
	return text;
}


std::vector<std::string>
AlertButtonLabels(BAlert* alert)
{
	std::vector<std::string> labels;
	if (alert == NULL || !alert->Lock())
		return labels;
	for (int32 i = 0; i < alert->CountButtons(); i++)
		labels.push_back(alert->ButtonAt(i)->Label());
	alert->Unlock();
	return labels;
}

}
