// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace telvox {

// Image indices of the phone book tree.
enum ImageIndex : int {
    ImgGroup = 0,
    ImgPersonGrey = 1,
    ImgPerson = 2,
    ImgBadge = 3,
    ImgRoot = 4,
    ImgPhone = 5,
    ImgFax = 6,
    ImgPhoneEmail = 7,
    ImgEmail = 8,
    ImgOther = 9,
    ImgAddress = 10,
    ImgLink = 11,
    ImgTitle = 12,
    ImageCount = 13
};

// The number for modem dialling: digits and pause commas; empty when the text
// has no digit or more than four commas.
std::string CleanDirectNumber(std::string_view text);
// The number for the telephony handler: digits only; empty without a digit.
std::string CleanTapiNumber(std::string_view text);

bool IsPhoneText(std::string_view text);
bool IsFaxText(std::string_view text);
// True when text is an e-mail address; then text is rewritten to its normal
// form, otherwise it is left exactly as it was.
bool IsEmailText(std::string& text);
bool IsWebText(std::string_view text);
bool IsAddressText(std::string_view text);
// A postal address written as street, house number, a comma, a five-digit
// postal code and the town ("Corso Italia 5, 40121 Bologna"), which need not
// hold an address keyword. Not one of the line images: the vCard export and
// its own cards read back use it.
bool IsStreetAddressText(std::string_view text);

// The image of an information line, and of a first name (a title, else the
// information rules, else a person), each from one pass over the text.
int InfoImageIndex(std::string_view text);
// InfoImageIndex() of a line being filed, whose e-mail address, if it is
// one, is rewritten to its normal form as IsEmailText() does.
int NormaliseInfoText(std::string& text);
int NameImageIndex(std::string_view text);

} // namespace telvox
