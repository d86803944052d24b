// The "TRVSPMessage" documents that a Kestra device takes and gives.
#pragma once

#include <string>
#include <string_view>

// Each takes the next number of the sequence counter.
std::string DefenceCommand(const char* type, unsigned status);
std::string FormatCommand(int diskNumber);
std::string DiskStatusQuery();

// What is known of a disk. 0 to 100 is the progress of a format that runs.
enum KestraDiskResult : int
{
    KESTRA_FORMAT_COMPLETE = 100,
    KESTRA_DISK_NORMAL = 101,
    KESTRA_DISK_UNKNOWN = -1, // no answer, or one that cannot be read
    KESTRA_DISK_ABNORMAL = -2,
    KESTRA_DISK_MEDIUM_ERROR = -3,
    KESTRA_DISK_MISSING = -4,
    KESTRA_DISK_UNFORMATTED = -5
};

// The KestraDiskResult in the reply to DiskStatusQuery; a fault also sets the last error. Disks count from 1,
// and 0 is the first as well. One that the device does not have counts as complete.
int ReadDiskStatus(std::string_view reply, int diskNumber);
