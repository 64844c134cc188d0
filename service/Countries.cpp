// The seed list of countries; its identifiers are the suffixes of the form's "ctOption_" entries.
#include "Countries.h"

const std::vector<Store::Country>& Countries::seed() {
  static const std::vector<Store::Country> k = {
      {1, "Australia"},    {2, "Canada"},  {3, "China"},           {4, "France"},
      {5, "Germany"},      {6, "India"},   {7, "Ireland"},         {8, "Italy"},
      {9, "Japan"},        {10, "Korea"},  {11, "Mexico"},         {12, "Netherlands"},
      {13, "New Zealand"}, {14, "Poland"}, {15, "Spain"},          {16, "Sweden"},
      {17, "Thailand"},    {18, "Turkey"}, {19, "United Kingdom"}, {20, "United States"},
      {21, "Vietnam"},     {22, "Other"}};
  return k;
}
