#pragma once
// The Filter text of a dataset: comparisons of fields with literals joined by AND, OR, NOT and
// parentheses ("Situacao = 'P' AND (VALOR > 10 OR VALOR IS NULL)"). A text literal ending in '*'
// compares the start of the field's text, as the original's filters do.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/Variant.h"

namespace data {

class DataSet;

class FilterExpression {
 public:
  // Field names resolve against the dataset's fields now; an unknown name or bad syntax raises
  // DataError quoting the filter.
  static std::unique_ptr<FilterExpression> Parse(std::string_view text, const DataSet& dataSet);
  ~FilterExpression();

  bool Evaluate(const std::vector<Variant>& row) const;

  struct Node;

 private:
  explicit FilterExpression(std::unique_ptr<Node> root);
  std::unique_ptr<Node> root_;
};

}  // namespace data
