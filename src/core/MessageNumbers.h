// The message numbers of the catalogue (data/messages.txt) by name. ErrorCode,
// the message routines and the solve results carry these numbers; code names
// them here instead of writing the number.
#pragma once

#include <cstdint>

namespace kov {

// X(Name, Number): one row per message the program refers to, in number order.
// Each name is unique and the number has an entry in the catalogue.
#define KOV_MESSAGE_NUMBERS(X) \
  X(msgUnmatchedParentheses, 1)                                        \
  X(msgCannotInterpret, 2)                                             \
  /* 3: the short form of msgSyntaxError */                            \
  X(msgSyntaxErrorShort, 3)                                            \
  X(msgDivisionByZero, 4)                                              \
  X(msgNegativeToFractionalPower, 5)                                   \
  X(msgLogOfNonPositive, 6)                                            \
  X(msgFunctionArgumentCount, 7)                                       \
  X(msgSqrtOfNegative, 8)                                              \
  X(msgSyntaxError, 9)                                                 \
  X(msgArcsinRange, 11)                                                \
  X(msgNoEqualSign, 12)                                                \
  X(msgSecondEqualSign, 13)                                            \
  X(msgBadSubscript, 14)                                               \
  X(msgBadCallStatement, 15)                                           \
  X(msgIllegalVariableName, 16)                                        \
  X(msgUnmatchedComment, 17)                                           \
  X(msgNameTooLong, 18)                                                \
  X(msgBlockInconsistent, 19)                                          \
  X(msgNoVariable, 21)                                                 \
  X(msgResetsKnownVariable, 22)                                        \
  X(msgNoConvergenceOne, 23)                                           \
  X(msgTooManyEquations, 26)                                           \
  X(msgPropertySyntax, 27)                                             \
  X(msgBadPropertyIndicator, 28)                                       \
  X(msgUnknownSubstance, 29)                                           \
  X(msgMissingRoutineEnd, 30)                                          \
  X(msgNestedRoutine, 31)                                              \
  X(msgRoutineHeaderSyntax, 32)                                        \
  X(msgRoutineEquationSyntax, 33)                                      \
  X(msgRoutineArgumentListSyntax, 34)                                  \
  X(msgMisplacedEnd, 35)                                               \
  X(msgRoutineAfterMain, 36)                                           \
  X(msgRoutineUndefinedVariable, 37)                                   \
  X(msgRoutineRecursion, 38)                                           \
  X(msgFunctionResultUnset, 39)                                        \
  X(msgTooManyRoutines, 40)                                            \
  X(msgParameterIsFunctionName, 41)                                    \
  X(msgTableIntegralOutsideTable, 43)                                  \
  X(msgTableInputPreviouslySet, 44)                                    \
  X(msgIllegalTableEntry, 45)                                          \
  X(msgConstrainedRuns, 46)                                            \
  /* 47: " Show Debug information?", offered when the counts differ */ \
  X(msgEquationCountMismatch, 47)                                      \
  X(msgTimeLimit, 50)                                                  \
  X(msgDiverged, 51)                                                   \
  X(msgGuessOutsideLimits, 52)                                         \
  X(msgIllConditioned, 53)                                             \
  X(msgConstrained, 54)                                                \
  X(msgSingularEquation, 55)                                           \
  X(msgPossibleCauses, 56)                                             \
  X(msgIterationLimit, 57)                                             \
  X(msgCancelledByUser, 58)                                            \
  X(msgTooManyDegreesOfFreedom, 59)                                    \
  X(msgUnderspecified, 61)                                             \
  X(msgOverspecified, 62)                                              \
  X(msgNoSyntaxErrors, 63)                                             \
  X(msgOneEquation, 64)                                                \
  X(msgTooManyVariables, 70)                                           \
  X(msgTableIntegralNeedsColumn, 71)                                   \
  X(msgOutOfMemory, 75)                                                \
  X(msgUnmatchedSubscriptBrackets, 76)                                 \
  X(msgTableValueColumn, 78)                                           \
  X(msgUnbalancedRepeat, 80)                                           \
  X(msgMissingProcedureColon, 83)                                      \
  X(msgCallArgumentMismatch, 84)                                       \
  X(msgMisplacedColon, 85)                                             \
  X(msgBadLabel, 86)                                                   \
  X(msgGotoWithoutLabel, 87)                                           \
  X(msgAssignmentNeedsColonEquals, 88)                                 \
  X(msgBadBooleanOperator, 89)                                         \
  X(msgMissingEndIf, 90)                                               \
  X(msgMissingThen, 91)                                                \
  X(msgDuplicateLabel, 92)                                             \
  /* 100: the finished text stands in ErrorText */                     \
  X(msgTextInErrorText, 100)                                           \
  X(msgCannotWriteFile, 105)                                           \
  X(msgNotApplicable, 118)                                             \
  X(msgNoFluidName, 119)                                               \
  X(msgNegativeAbsoluteTemperature, 143)                               \
  X(msgNegativeAbsolutePressure, 144)                                  \
  X(msgLookupReadError, 153)                                           \
  X(msgMissingQuoteOrSyntax, 162)                                      \
  X(msgErrorCallOutsideRoutine, 171)                                   \
  X(msgDerivativeNotEvaluable, 178)                                    \
  X(msgBadUnitSystemArgument, 181)                                     \
  X(msgMissingQuote, 182)                                              \
  X(msgCallNeedsColon, 183)                                            \
  X(msgCallArgumentCount, 184)                                         \
  X(msgRoutineWithoutOutputs, 185)                                     \
  X(msgTooManyArrayElements, 186)                                      \
  X(msgRangeNeedsOneDimension, 187)                                    \
  X(msgDataNotAvailable, 215)                                          \
  X(msgIfElseNesting, 218)                                             \
  X(msgNestedDuplicate, 219)                                           \
  X(msgDuplicateSyntax, 221)                                           \
  X(msgDuplicateNotEnded, 222)                                         \
  X(msgDuplicateIndexInUse, 224)                                       \
  X(msgBoundsEqual, 225)                                               \
  X(msgArgumentOutOfRange, 226)                                        \
  X(msgLimitNotKnown, 227)                                             \
  X(msgTableIntegralRecompiled, 228)                                   \
  X(msgStackError, 229)                                                \
  X(msgNestedSumProduct, 231)                                          \
  X(msgRangeWithExpression, 232)                                       \
  X(msgCannotDetermineNow, 234)                                        \
  X(msgSumLimitsReversed, 235)                                         \
  X(msgUserParameterOutOfRange, 236)                                   \
  X(msgIncludeNeedsText, 238)                                          \
  X(msgIfOutsideRoutine, 244)                                          \
  X(msgIllegalStringOperation, 245)                                    \
  X(msgIllegalStringAssignment, 246)                                   \
  X(msgTableFormatMismatch, 247)                                       \
  X(msgModuleCalledFromRoutine, 249)                                   \
  X(msgModuleAfterMain, 250)                                           \
  X(msgModuleEquationCount, 251)                                       \
  X(msgCommonNotFirst, 252)                                            \
  X(msgForbiddenVariableName, 253)                                     \
  X(msgTableIntegralInModule, 254)                                     \
  X(msgIntegralInRoutine, 255)                                         \
  X(msgNotFound, 256)                                                  \
  X(msgNotForComplex, 261)                                             \
  X(msgComplexModeOnly, 262)                                           \
  X(msgArrayRangeNotConstant, 265)                                     \
  X(msgCommonTooManyDimensions, 266)                                   \
  X(msgStackOverflow, 267)                                             \
  X(msgConvertArguments, 303)                                          \
  X(msgTableMustExist, 304)                                            \
  X(msgInconsistentSet, 307)                                           \
  X(msgIntegrationVariableFixed, 309)                                  \
  X(msgPreviouslySet, 310)                                             \
  X(msgIntegralArgumentCount, 311)                                     \
  X(msgArgumentCount, 312)                                             \
  X(msgRoutineInComplexMode, 313)                                      \
  X(msgIfSyntax, 314)                                                  \
  X(msgTooManyIntegrationVariables, 316)                               \
  X(msgInvalidOperation, 317)                                          \
  X(msgZeroDivideException, 318)                                       \
  X(msgOverflowException, 319)                                         \
  X(msgNotDefinedYet, 321)                                             \
  X(msgEquationSetInconsistent, 322)                                   \
  X(msgExpTooLarge, 323)                                               \
  X(msgUnexpectedEvaluationError, 326)                                 \
  X(msgProcedureOutputUnset, 327)                                      \
  X(msgNestedPropertyCall, 328)                                        \
  X(msgArccoshRange, 329)                                              \
  X(msgIntegralsNested, 331)                                           \
  X(msgIntegralLimitsDiffer, 332)                                      \
  X(msgCommonNotInMain, 333)                                           \
  X(msgRunsOccurred, 335)                                              \
  X(msgMissingDelimiter, 339)                                          \
  X(msgCommonAssigned, 340)                                            \
  X(msgLabelNotFound, 341)                                             \
  X(msgCommonInLibrary, 342)                                           \
  X(msgUnmatchedQuotes, 343)                                           \
  X(msgUnitsFileFormat, 344)                                           \
  X(msgNotANumber, 345)                                                \
  X(msgUnknownUnit, 346)                                               \
  X(msgUnknownUnitUseHyphen, 347)                                      \
  X(msgOneDivisionPerTerm, 348)                                        \
  X(msgBadUnitSpecification, 349)                                      \
  X(msgNestedUnitParentheses, 350)                                     \
  X(msgUnitParentheses, 351)                                           \
  X(msgInconsistentUnits, 352)                                         \
  X(msgPropertyAllocation, 353)                                        \
  X(msgFileReadError, 355)                                             \
  X(msgReadFileError, 368)                                             \
  X(msgIntegrationOverlap, 369)                                        \
  X(msgIllegalCharReading, 370)                                        \
  X(msgFileNotFound, 374)                                              \
  X(msgTooManySubstances, 375)                                         \
  X(msgIllegalCharacter, 376)                                          \
  X(msgIncorrectFunctionFormat, 377)                                   \
  X(msgNotDefined, 378)                                                \
  X(msgRoutineNotFound, 379)                                           \
  X(msgLogicalOperands, 380)                                           \
  X(msgValueNotSet, 381)                                               \
  X(msgNameInUse, 387)                                                 \
  X(msgAccessDenied, 388)                                              \
  X(msgUnexpectedIOError, 389)                                         \
  X(msgBadDecimalSeparator, 396)                                       \
  X(msgOutOfMemoryOperation, 405)                                      \
  X(msgColumnLimit, 417)                                               \
  X(msgErrorInFile, 421)                                               \
  X(msgFileNotFoundBrowse, 424)                                        \
  X(msgNoUnitProblems, 461)                                            \
  X(msgArgumentUnits, 464)                                             \
  X(msgInputUnits, 465)                                                \
  X(msgExponentHasUnits, 466)                                          \
  X(msgInconsistentDimensions, 468)                                    \
  X(msgUnitsDifferByFactor, 469)                                       \
  X(msgArgumentUnitsFactor, 474)                                       \
  X(msgDuplicateInRoutine, 477)                                        \
  X(msgSubscriptNotSet, 481)                                           \
  X(msgIntegralLimitsVary, 484)                                        \
  X(msgRepeatedParameter, 487)                                         \
  X(msgConstantsFileFormat, 491)                                       \
  X(msgBadConstantName, 492)                                           \
  X(msgBadTemperatureUnit, 496)                                        \
  X(msgConvertTempArguments, 497)                                      \
  X(msgConvertTemperatureScales, 499)                                  \
  /* 506: "Main": the name of the main program */                      \
  X(msgMainName, 506)                                                  \
  X(msgDefaultsFileBad, 560)                                           \
  X(msgStringValFailed, 562)                                           \
  X(msgStringValSyntax, 563)                                           \
  X(msgExportVariableNotFound, 564)                                    \
  X(msgExportExtension, 565)                                           \
  X(msgNotValidFileName, 566)                                          \
  X(msgIntegralTableStep, 604)                                         \
  X(msgNotIntegrationVariable, 605)                                    \
  X(msgIntegralTableVariableNotFound, 606)                             \
  X(msgDirectiveSyntax, 607)                                           \
  X(msgIntegralValueNeedsTable, 608)                                   \
  X(msgNotInIntegralTable, 609)                                        \
  X(msgIntegralValueBeyond, 610)                                       \
  X(msgIntegrationVariableAssigned, 612)                               \
  X(msgIntegralTableExpression, 617)                                   \
  X(msgModuleArgumentLimit, 622)                                       \
  X(msgMixedTemperatureScales, 639)                                    \
  X(msgTemperatureRatio, 640)                                          \
  X(msgLookupTableMissing, 643)                                        \
  X(msgParametricTableMissing, 646)                                    \
  X(msgDirectiveFormat, 647)                                           \
  X(msgDirectiveTableName, 648)                                        \
  X(msgDirectiveMainBodyOnly, 650)                                     \
  X(msgDuplicateFluidData, 651)                                        \
  X(msgClipboardEmpty, 653)                                            \
  X(msgEndOfData, 654)                                                 \
  X(msgUncertainArrayIndex, 661)                                       \
  X(msgReferenceNotChangeable, 671)                                    \
  X(msgReferenceDesignation, 672)                                      \
  X(msgBadDirective, 673)                                              \
  X(msgSmallValueForStopCriterion, 679)                                \
  X(msgResidualUnaffected, 680)                                        \
  X(msgUnrecognizedIf, 681)                                            \
  X(msgNoMatchingIf, 682)                                              \
  X(msgMissingEndIfDirective, 683)                                     \
  X(msgIfStringVariable, 684)                                          \
  X(msgSharingViolation, 692)                                          \
  X(msgChrRange, 693)                                                  \
  X(msgMissingEndDoLast, 701)                                          \
  X(msgEndDoLastWithoutDoLast, 702)                                    \
  X(msgMoreInformation, 733)                                           \
  X(msgFunctionNotEvaluable, 741)                                      \
  X(msgNonNumericPasteAskString, 748)                                  \
  X(msgLookupReadAborted, 749)                                         \
  X(msgTooFewArrayValues, 751)                                         \
  X(msgTooManyArrayValues, 752)                                        \
  X(msgArrayValuesNeedBraces, 753)                                     \
  /* end of KOV_MESSAGE_NUMBERS */

// Unscoped so that a name converts to the int32_t of ErrorCode and of the
// message routines. A warning is the negative number (-msgX).
enum TMessageNumber : int32_t {
// Turns one row of the list into one enumerator: X(msgDivisionByZero, 4) becomes
// "msgDivisionByZero = 4,". The number is written out for each name, so a gap such as the one from
// 9 to 11 stays a gap, and adding or removing a row doesn't shift the numbers after it. A name
// entered twice stops the compilation, but two names with the same number compile without
// complaint and can't be told apart in an ErrorCode; keeping the rows in number order makes such a
// double easy to see.
#define KOV_MESSAGE_ENUMERATOR(Name, Number) Name = Number,
  // The whole list expands here into enumerators. Each row brings its own comma, so none may
  // follow this line: a second one would be a syntax error, while the last row's comma separates
  // it from the enumerator written by hand below. That one has 900, above the list's highest
  // number 753, and a new row must not take it. In the list every line but the last ends in a
  // backslash, and its notes are block comments, because a line comment would swallow all the rows
  // joined after it. The helper is undefined right after use, since the list can be expanded again
  // with another X.
  KOV_MESSAGE_NUMBERS(KOV_MESSAGE_ENUMERATOR)
#undef KOV_MESSAGE_ENUMERATOR
  // No catalogue text: as with msgTextInErrorText the finished text stands in
  // ErrorText, but it is shown as information (only with warnings displayed);
  // -msgInformationInErrorText says that it has been shown already.
  msgInformationInErrorText = 900,
};

}  // namespace kov
