#pragma once

#include <string>

// What config.xml beside the library can set. Every element is optional:
//
//     <ConfigInfo>
//         <Local>china</Local>
//         <DefaultPasswordMarker>...</DefaultPasswordMarker>
//         <DefaultDeviceUser>...</DefaultDeviceUser>
//         <FactoryPassword>...</FactoryPassword>
//     </ConfigInfo>
struct Settings
{
    // The per-user folder of the key store and the sound settings. The library never creates it.
    std::string userFolder;

    // Given in place of an older device's password, it asks for the stored one.
    std::string defaultPasswordMarker = "@@926403318152@@tarmelowx@@";

    // The account with which an older device leaves the factory.
    std::string defaultDeviceUser = "admin";
    std::string factoryPassword = "80716";
};

// The settings of this process, read on first use.
const Settings& GetSettings();

// The settings that a given file and the current user profile result in.
Settings ReadSettings(const std::string& configPath);
